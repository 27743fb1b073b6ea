/*
 * Opens resource files as new streams that the caller owns, from any of three path forms; the
 * property, request and shutdown calls have no effect on this platform.
 */
#include "MIDlet.h"

#include "fmk/FileInputStream.h"

using Osp::Base::String;

MIDlet::MIDlet() = default;
MIDlet::~MIDlet() = default;

FileInputStream* MIDlet::getResourceAsStream(String& path) { return new FileInputStream(&path); }

FileInputStream* MIDlet::getResourceAsStream(String* path) { return new FileInputStream(path); }

FileInputStream* MIDlet::getResourceAsStream(const char* utf8Path) { return new FileInputStream(utf8Path); }

String* MIDlet::getAppProperty(String*) { return nullptr; }

void MIDlet::platformRequest(String*) {}

void MIDlet::notifyDestroyed() {}
