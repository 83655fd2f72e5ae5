#pragma once

#include "engine/AbstractMp3Play.h"

class SkinPicture;

// The two lights of a window's play state: playing lights for a playing engine, stopped
// for a paused or stopped one; a state of no known kind leaves them as they are.
// User-interface thread only.
void showPlayLights(SkinPicture *playing, SkinPicture *stopped, PlayState state);
