#include "engine/AbstractMp3Play.h"
