#include "CustomBreak.h"
