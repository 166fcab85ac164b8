#include "program/UnderFunction.h"
