/* A host written in plain C: a little diagram model of its own behind the
 * kovdgm_host_model table, the way an application with its own diagrams
 * plugs them into the layout. */
#ifndef KOVDGM_TESTS_LITTLE_MODEL_H
#define KOVDGM_TESTS_LITTLE_MODEL_H

#include <stdint.h>

#include "kovdgm/kovdgm.h"

#define LITTLE_MAX_SYMBOLS 32
#define LITTLE_MAX_FRAMES 4
#define LITTLE_MAX_REFERENCES 256

typedef struct little_symbol {
  int32_t id;
  int32_t type;
  const char* name;
  int32_t x, y, width, height;
  int32_t has_label, label_x, label_y;
  int32_t origin, destination; /* connections */
  int32_t pool;                /* swimlanes */
  int32_t frames[LITTLE_MAX_FRAMES]; /* group boxes: framed ids, 0 ends */
} little_symbol;

typedef struct little_model {
  int32_t diagram;
  int32_t modified;
  int32_t symbol_count;
  little_symbol symbols[LITTLE_MAX_SYMBOLS]; /* working state */
  little_symbol saved[LITTLE_MAX_SYMBOLS];   /* as SaveDiagram left it */
  int32_t save_count;
  int32_t refresh_count;
  int32_t references[LITTLE_MAX_REFERENCES]; /* symbol index + 1, 0 free */
  int32_t fail_after; /* > 0: the call of that number fails as a call */
  int32_t calls;
  int32_t answer;       /* what the message box answers a question */
  int32_t messages_shown;
  int32_t hand_out_model; /* 0: the launcher has no model */
  int32_t no_terminator;  /* 1: property values fill the buffer, no NUL */
  kovdgm_object* reenter; /* when set, the message box calls Run on it */
  int32_t reentered_code; /* what that inner Run answered */
  kovdgm_object* release; /* when set, the message box releases it */
  kovdgm_host_model table;
} little_model;

/* The order-handling diagram: a pool with two lanes, a start, three tasks,
 * a gateway, an end, a group box and six connections. */
void little_model_init(little_model* model);
/* The host table whose context is `model`. */
kovdgm_host little_host(little_model* model);
/* The same diagram as a native JSON document, into `text` of `capacity`. */
void little_model_json(const little_model* model, char* text, int capacity);

#endif
