#include "vector/Position.h"
