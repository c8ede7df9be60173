// The document engine as the command sees it, in one header: documents on
// disk in either format and their safe saving, every diagram of a document
// laid out (with tries scored by the quality figures), the pictures of a
// diagram, and the document errors. The command includes this header, and
// no header of the folders below the engine.
#pragma once

#include "document/document_file.h"
#include "document/document_quality.h"
#include "document/lay_out_document.h"
#include "document/model_seed.h"
#include "document/settled_layout.h"
#include "picture/picture_content.h"
#include "picture/png_picture.h"
#include "picture/svg_text.h"
#include "quality/quality_measure.h"
#include "store/diagram_store.h"
#include "store/document_error.h"
#include "store/document_lock.h"
#include "store/file_io.h"
