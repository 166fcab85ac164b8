#include "program/GraphicObject.h"
