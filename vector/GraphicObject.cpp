#include "vector/GraphicObject.h"
