// present_floor SECONDS [wake]: an SDL window of 480 x 640 showing a 240 x 320 RGB565 picture at twice
// its size, the whole picture uploaded and presented every 10 ms for SECONDS seconds (as the
// desktop host did while recording: a streaming texture, no vertical sync, nearest scaling).
// A few pixels change per frame, like the recording screen's wheels. Exits 0, or 1 when SDL
// cannot open the window. With "wake" the same window is opened and the loop runs at the same
// pace, but nothing is drawn or presented: the cost of waking 100 times a second alone.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    bool wakeOnly = argc > 2 && std::string(argv[2]) == "wake";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("present_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 480, 640,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (w && !r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* t = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 240, 320) : nullptr;
    if (!t) {
        std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) std::fprintf(stderr, "present_floor: renderer %s\n", info.name);
    std::vector<std::uint16_t> pic(240 * 320, 0x4208);
    Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000);
    for (std::uint32_t frame = 0; SDL_GetTicks64() < end; frame++) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        if (wakeOnly) {
            SDL_Delay(10);
            continue;
        }
        for (int y = 200; y < 240; y++)
            for (int x = 60; x < 180; x++) pic[y * 240 + x] = static_cast<std::uint16_t>((x + y + frame) * 0x0821);
        SDL_UpdateTexture(t, nullptr, pic.data(), 240 * 2);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_Rect dst{0, 0, 480, 640};
        SDL_RenderCopy(r, t, nullptr, &dst);
        SDL_RenderPresent(r);
        SDL_Delay(10);
    }
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
