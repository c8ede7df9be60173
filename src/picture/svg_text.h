// Names made fit for SVG text: the label text functions the router wraps
// names with, so that pictures and label bounds measure alike.
#pragma once

#include "routes/label_text.h"
