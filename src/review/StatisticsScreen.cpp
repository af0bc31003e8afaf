#include "review/StatisticsScreen.h"
