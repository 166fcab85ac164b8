#include "vector/UnderFunction.h"
