#include "program/Position.h"
