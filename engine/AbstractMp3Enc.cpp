#include "engine/AbstractMp3Enc.h"
