#include "GameInterface.h"

bool GameInterface::Active = true;
