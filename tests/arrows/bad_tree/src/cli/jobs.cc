#include "document/lay_out_document.h"
#include "bpmn/bpmn_document.h"
#include <CLI/CLI.hpp>
#include "store/file_io.h"
#include "document/engine.h"
