/*
 * Paused and Stopped both show the stopped light. Any other state leaves both lights as they are.
 */
#include "platform/PlayLights.h"

#include "platform/SkinPicture.h"

void showPlayLights(SkinPicture *playing, SkinPicture *stopped, PlayState state) {
    switch (state) {
    case PlayState::Paused:
    case PlayState::Stopped:
        playing->setShown(false);
        stopped->setShown(true);
        break;
    case PlayState::Playing:
        playing->setShown(true);
        stopped->setShown(false);
        break;
    default:
        break;
    }
}
