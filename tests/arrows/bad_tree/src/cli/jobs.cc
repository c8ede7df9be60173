#include "document/lay_out_document.h"
#include "bpmn/bpmn_document.h"
#include <CLI/CLI.hpp>
