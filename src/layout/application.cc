#include "kovdgm/application.h"
