/* The C host's model and its host functions: handles are positions from 1
 * in the symbol list, references are slots handed out from 1, statuses are
 * 0 for success and 1 for what cannot be done. */
#include "little_model.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The functions below act as callbacks for the layout library: each casts its context back to the
   little_model and works on that model's own arrays. little_model_init copies this table into the
   working and the saved state and fills the callback table, and little_host then wraps the model
   for the library. Symbols are opened into reference slots, read or changed as text through those
   slots, and closed again, while saving copies the working state over the saved one. The callback
   table stores the model's own address, so an initialised model has to stay where it is. */
static const little_symbol kSymbols[] = {
    {100, 779, "Shop", 1000, 1000, 1000, 700, 0, 0, 0, 0, 0, 0, {0}},
    {210, 780, "Sales", 1000, 650, 900, 350, 0, 0, 0, 0, 0, 100, {0}},
    {220, 780, "Warehouse", 1000, 1000, 900, 350, 0, 0, 0, 0, 0, 100, {0}},
    {1, 12, "Order in", 186, 468, 36, 36, 0, 0, 0, 0, 0, 0, {0}},
    {2, 6, "Check order", 300, 500, 100, 80, 0, 0, 0, 0, 0, 0, {0}},
    {3, 778, "In stock?", 450, 480, 50, 50, 0, 0, 0, 0, 0, 0, {0}},
    {4, 6, "Reject order", 600, 600, 100, 80, 0, 0, 0, 0, 0, 0, {0}},
    {5, 6, "Pick goods", 400, 800, 100, 80, 0, 0, 0, 0, 0, 0, {0}},
    {6, 6, "Ship goods", 550, 800, 100, 80, 0, 0, 0, 0, 0, 0, {0}},
    {7, 777, "Done", 850, 790, 36, 36, 0, 0, 0, 0, 0, 0, {0}},
    {500, 848, "Fulfilment", 700, 860, 380, 180, 0, 0, 0, 0, 0, 0, {5, 6, 0}},
    {901, 781, "", 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, {0}},
    {902, 781, "", 0, 0, 0, 0, 0, 0, 0, 2, 3, 0, {0}},
    {903, 781, "no", 0, 0, 0, 0, 0, 0, 0, 3, 4, 0, {0}},
    {904, 781, "yes", 0, 0, 0, 0, 0, 0, 0, 3, 5, 0, {0}},
    {905, 781, "", 0, 0, 0, 0, 0, 0, 0, 5, 6, 0, {0}},
    {906, 781, "", 0, 0, 0, 0, 0, 0, 0, 6, 7, 0, {0}},
    {907, 781, "", 0, 0, 0, 0, 0, 0, 0, 4, 7, 0, {0}},
};

/* These go into *status and mean that the call worked but the request was refused. A callback's
   return value is separate: a return of 1 means the call itself failed, and then the outputs are
   left unwritten. */
enum { kOk = 0, kFailed = 1 };

/* Symbols of these types carry an origin and destination. They report zeros for position and size,
   and set_symbol_property refuses them. */
static int is_connection(int32_t type) {
  return type == 781 || type == 782 || type == 783;
}

/* Counts the call; answers non-zero for the one chosen to fail. */
static int32_t call_fails(little_model* model) {
  /* Counting comes before the comparison, so the first call has number 1. */
  model->calls++;
  /* The test is for equality, so just one call fails: with fail_after 3, calls 1 and 2 pass, 3
     fails and 4 passes again. Zero switches this off. */
  return model->fail_after > 0 && model->calls == model->fail_after;
}

/* Returns a pointer into the working symbols, so writes through it change the model. A reference
   that is out of range, never handed out or already closed gives NULL. */
static little_symbol* referenced(little_model* model, int32_t reference) {
  if (reference < 1 || reference >= LITTLE_MAX_REFERENCES) return NULL;
  int32_t slot = model->references[reference];
  return slot == 0 ? NULL : &model->symbols[slot - 1];
}

/* Takes the lowest free slot, so a closed reference number is soon handed out again. Slot 0 is
   never used, which leaves 255 that can be open at once and lets 0 mean that none is free. The
   same symbol may hold several slots. */
static int32_t new_reference(little_model* model, int32_t index) {
  for (int32_t r = 1; r < LITTLE_MAX_REFERENCES; ++r) {
    if (model->references[r] == 0) {
      /* Stored one higher than the index, because 0 marks a free slot and index 0 is a real
         symbol. */
      model->references[r] = index + 1;
      return r;
    }
  }
  return 0;
}

/* Turns an id into a position in the symbol list, or -1 when no symbol has it. Callers add 1 to
   get a handle. */
static int32_t index_of(const little_model* model, int32_t id) {
  for (int32_t i = 0; i < model->symbol_count; ++i) {
    if (model->symbols[i].id == id) return i;
  }
  return -1;
}

/* Walks the list one match per call, with the last handle found passed back as previous. A type
   code of 0 and an empty name each match everything. For example, type 781 with previous 0 skips
   indexes 0 to 10 and finds handle 12, the connection with id 901. */
static int32_t find_next_symbol(void* context, int32_t diagram,
                                int32_t previous, const char* name_filter,
                                int32_t type_code, int32_t* found,
                                int32_t* end) {
  little_model* model = context;
  /* call_fails stands first so that a call for the wrong diagram is counted too. The other
     callbacks keep the same order. */
  if (call_fails(model) || diagram != model->diagram) return 1;
  /* Handles are one higher than indexes, so the previous handle is already the index of the next
     symbol: after handle 4 the search resumes at index 4, which is handle 5. */
  for (int32_t i = previous < 0 ? 0 : previous; i < model->symbol_count; ++i) {
    const little_symbol* s = &model->symbols[i];
    if (type_code != 0 && s->type != type_code) continue;
    /* The name has to match in full and in case, not just in part. */
    if (name_filter[0] != '\0' && strcmp(s->name, name_filter) != 0) continue;
    *found = i + 1;
    *end = 0;
    return 0;
  }
  *found = 0;
  *end = 1;
  /* Running out of symbols is a normal answer, told by *end, and not a failed call. */
  return 0;
}

static int32_t open_symbol(void* context, int32_t diagram, int32_t handle,
                           int32_t* reference, int32_t* status) {
  little_model* model = context;
  if (call_fails(model) || diagram != model->diagram) return 1;
  *reference = 0;
  *status = kFailed;
  /* The outputs already say refused at this point, so an invalid handle needs no more than a
     return. The call still counts as having worked. */
  if (handle < 1 || handle > model->symbol_count) return 0;
  *reference = new_reference(model, handle - 1);
  *status = *reference != 0 ? kOk : kFailed;
  return 0;
}

/* Like open_symbol, but it looks the symbol up by id instead of by list position. In the built-in
   diagram id 1 is "Order in", whose handle is 4. */
static int32_t open_symbol_by_id(void* context, int32_t diagram, int32_t id,
                                 int32_t* reference, int32_t* status) {
  little_model* model = context;
  if (call_fails(model) || diagram != model->diagram) return 1;
  int32_t index = index_of(model, id);
  *reference = 0;
  *status = kFailed;
  /* Id 0 is refused outright, since 0 stands for no symbol in the origin, pool and frames fields. */
  if (id == 0 || index < 0) return 0;
  *reference = new_reference(model, index);
  *status = *reference != 0 ? kOk : kFailed;
  return 0;
}

/* Writes the property as text into the caller's buffer; snprintf cuts it to capacity and ends it
   with a NUL. The symbol must be open, as a closed reference gets kFailed and leaves the buffer
   alone. */
static int32_t get_symbol_property(void* context, int32_t diagram,
                                   int32_t reference, int32_t property,
                                   char* buffer, int32_t length,
                                   int32_t capacity, int32_t* status) {
  little_model* model = context;
  (void)length;
  if (call_fails(model) || diagram != model->diagram) return 1;
  const little_symbol* s = referenced(model, reference);
  *status = kFailed;
  if (s == NULL) return 0;
  int connection = is_connection(s->type);
  switch (property) {
    case KOVDGM_PROPERTY_TYPE:
      snprintf(buffer, (size_t)capacity, "%d", s->type);
      break;
    case KOVDGM_PROPERTY_POSITION:
      /* Two integers with one blank between them, the form parse_pair accepts back. "Order in"
         gives "186 468", and a connection gives "0 0". */
      snprintf(buffer, (size_t)capacity, "%d %d", connection ? 0 : s->x,
               connection ? 0 : s->y);
      break;
    case KOVDGM_PROPERTY_SIZE:
      snprintf(buffer, (size_t)capacity, "%d %d", connection ? 0 : s->width,
               connection ? 0 : s->height);
      break;
    case KOVDGM_PROPERTY_NAME:
      snprintf(buffer, (size_t)capacity, "%s", s->name);
      break;
    case KOVDGM_PROPERTY_ID:
      snprintf(buffer, (size_t)capacity, "%d", s->id);
      break;
    default:
      /* An unknown property leaves the status at kFailed and the buffer as it was. */
      return 0;
  }
  /* Overwrites the finished text up to the last byte while still reporting success, so the caller
     meets a full buffer without a terminator. */
  if (model->no_terminator) memset(buffer, 'x', (size_t)capacity);
  *status = kOk;
  return 0;
}

/* Exactly two decimal integers joined by one blank. */
static int parse_pair(const char* text, int32_t* a, int32_t* b) {
  /* Catches a character after the second number. With one there sscanf returns 3 instead of 2, so
     "600 480x" is refused. */
  char rest = 0;
  /* A blank in a sscanf format matches any run of white space, so the first and last blank are
     compared as well. "600  480" still scans as 2 fields, but its blanks sit at positions 3 and 4,
     so it is refused. */
  return sscanf(text, "%d %d%c", a, b, &rest) == 2 && strchr(text, ' ') &&
         strchr(text, ' ') == strrchr(text, ' ');
}

/* Changes the working symbol only; the saved copy follows at save_diagram. The text is parsed
   before the property is looked at, so malformed text is refused whatever the property. */
static int32_t set_symbol_property(void* context, int32_t diagram,
                                   int32_t reference, int32_t property,
                                   const char* text, int32_t* status) {
  little_model* model = context;
  if (call_fails(model) || diagram != model->diagram) return 1;
  little_symbol* s = referenced(model, reference);
  int32_t a = 0, b = 0;
  *status = kFailed;
  if (s == NULL || is_connection(s->type) || !parse_pair(text, &a, &b)) {
    return 0;
  }
  if (property == KOVDGM_PROPERTY_POSITION) {
    s->x = a;
    s->y = b;
  } else if (property == KOVDGM_PROPERTY_SIZE) {
    s->width = a;
    s->height = b;
  } else if (property == KOVDGM_PROPERTY_NAME_LABEL) {
    /* The flag tells a label placed at 0 0 from one that was never placed. */
    s->has_label = 1;
    s->label_x = a;
    s->label_y = b;
  } else {
    /* Returning here skips the modified flag, so a refused property does not make the diagram look
       changed. */
    return 0;
  }
  model->modified = 1;
  *status = kOk;
  return 0;
}

static int32_t close_symbol(void* context, int32_t diagram, int32_t reference,
                            int32_t* status) {
  little_model* model = context;
  if (call_fails(model) || diagram != model->diagram) return 1;
  *status = kFailed;
  /* This check also keeps the index in range for the write below. Closing the same reference twice
     gets kFailed the second time, unless the slot has been handed out again in between. */
  if (referenced(model, reference) == NULL) return 0;
  model->references[reference] = 0;
  *status = kOk;
  return 0;
}

static int32_t refresh_diagram(void* context, int32_t diagram,
                               int32_t* status) {
  little_model* model = context;
  if (call_fails(model) || diagram != model->diagram) return 1;
  /* Nothing is drawn; the count lets a test see that a refresh was asked for. */
  model->refresh_count++;
  *status = kOk;
  return 0;
}

static int32_t save_diagram(void* context, int32_t diagram, int32_t* flag,
                            int32_t* status) {
  little_model* model = context;
  (void)flag;
  if (call_fails(model) || diagram != model->diagram) return 1;
  /* Copies the whole array, unused entries included. The name pointers are copied as pointers,
     which holds because the names are string literals. */
  memcpy(model->saved, model->symbols, sizeof model->saved);
  model->modified = 0;
  model->save_count++;
  *status = kOk;
  return 0;
}

/* The handles a group box frames, after `previous` (0 for the first). */
static void find_framed(little_model* model, int32_t previous, int32_t box,
                        int32_t* found, int32_t* end) {
  /* The box is given by id, while previous and the result are handles. */
  int32_t index = index_of(model, box);
  /* Becomes true once the walk is past the previous handle. Box 500 frames ids 5 and 6, so
     previous 0 gives handle 8, previous 8 gives handle 9, and previous 9 reaches the end. */
  int passed = previous == 0;
  *found = 0;
  *end = 1;
  if (index < 0) return;
  for (int f = 0; f < LITTLE_MAX_FRAMES && model->symbols[index].frames[f];
       ++f) {
    int32_t framed = index_of(model, model->symbols[index].frames[f]);
    /* A framed id with no symbol is skipped with passed unchanged, so it does not end the walk
       early. */
    if (framed < 0) continue;
    if (passed) {
      *found = framed + 1;
      *end = 0;
      return;
    }
    passed = framed + 1 == previous;
  }
}

/* Apart from framed symbols, each relation has at most one answer, so it is given only when
   previous is 0. The origin of connection 901 is 1 on the first call, and the next call reports
   the end. These answers are the ids stored in the symbol, whereas framed symbols come back as
   handles. */
static int32_t find_next_related(void* context, int32_t previous,
                                 int32_t relation, int32_t item,
                                 int32_t* found, int32_t* end) {
  little_model* model = context;
  if (call_fails(model)) return 1;
  if (relation == KOVDGM_RELATION_FRAMED_SYMBOL) {
    find_framed(model, previous, item, found, end);
    return 0;
  }
  int32_t index = index_of(model, item);
  int32_t value = 0;
  if (index >= 0 && previous == 0) {
    const little_symbol* s = &model->symbols[index];
    if (relation == KOVDGM_RELATION_ORIGIN && is_connection(s->type)) {
      value = s->origin;
    } else if (relation == KOVDGM_RELATION_DESTINATION &&
               is_connection(s->type)) {
      value = s->destination;
    } else if (relation == KOVDGM_RELATION_POOL_OF_SWIMLANE &&
               s->type == KOVDGM_TYPE_SWIMLANE) {
      value = s->pool;
    }
  }
  *found = value;
  *end = value == 0;
  return 0;
}

static int32_t is_diagram_modified(void* context, int32_t* flag) {
  little_model* model = context;
  if (call_fails(model)) return 1;
  *flag = model->modified;
  return 0;
}

/* A model that is withheld or an interface name that differs gives a NULL table, yet the call
   succeeds. The table lies inside the model, so it lives as long as the model does. This call is
   not counted by call_fails. */
static int32_t request_model(void* context, const char* interface_name,
                             const kovdgm_host_model** table) {
  little_model* model = context;
  *table = model->hand_out_model && strcmp(interface_name,
                                           KOVDGM_MODEL_INTERFACE) == 0
               ? &model->table
               : NULL;
  return 0;
}

static int32_t get_message_text(void* context, int32_t id, char* buffer,
                                int32_t capacity) {
  (void)context;
  snprintf(buffer, (size_t)capacity, "message %d", id);
  return 0;
}

/* Lets a test act on library objects while a message is open: first an inner run, then a release,
   so an object named for both is still held during the run. */
static int32_t show_message_box(void* context, const char* text,
                                const char* title, int32_t style,
                                int32_t* answer) {
  little_model* model = context;
  (void)text;
  (void)title;
  model->messages_shown++;
  if (model->reenter != NULL) {
    model->reentered_code = kovdgm_application_run(model->reenter, "1");
  }
  if (model->release != NULL) {
    kovdgm_release(model->release);
    /* Cleared so that a later message box does not release the object again. reenter stays set and
       runs at each box. */
    model->release = NULL;
  }
  *answer = style == KOVDGM_STYLE_YES_NO_CANCEL_QUESTION ? model->answer
                                                         : KOVDGM_ANSWER_OK;
  return 0;
}

void little_model_init(little_model* model) {
  /* Zeroing frees all reference slots and switches off the forced failure, the inner run and the
     release, so a model can be initialised again for a new test. */
  memset(model, 0, sizeof *model);
  model->diagram = 1;
  model->symbol_count = (int32_t)(sizeof kSymbols / sizeof kSymbols[0]);
  memcpy(model->symbols, kSymbols, sizeof kSymbols);
  /* The saved state starts equal to the working one, so it can be compared before any save. */
  memcpy(model->saved, kSymbols, sizeof kSymbols);
  model->answer = KOVDGM_ANSWER_YES;
  model->hand_out_model = 1;
  /* Filled by position, so the order must match the members of kovdgm_host_model, with the context
     first. */
  kovdgm_host_model table = {
      model,           find_next_symbol,    open_symbol,
      open_symbol_by_id, get_symbol_property, set_symbol_property,
      close_symbol,    refresh_diagram,     save_diagram,
      find_next_related, is_diagram_modified};
  model->table = table;
}

/* The host is returned by value but points to the model, which must outlive its use. */
kovdgm_host little_host(little_model* model) {
  kovdgm_host host = {model, request_model, get_message_text,
                      show_message_box};
  return host;
}

/* Writes the working state, not the saved one. The capacity has to hold the whole document,
   because used adds up the lengths snprintf reports. Names are written without escaping, so they
   must not hold quotes or backslashes. */
void little_model_json(const little_model* model, char* text, int capacity) {
  int used = snprintf(text, (size_t)capacity,
                      "{\"kovdgm\": 1, \"diagrams\": [{\"number\": %d, "
                      "\"name\": \"Order handling\", \"modified\": %s, "
                      "\"symbols\": [",
                      model->diagram, model->modified ? "true" : "false");
  for (int32_t i = 0; i < model->symbol_count; ++i) {
    const little_symbol* s = &model->symbols[i];
    used += snprintf(text + used, (size_t)(capacity - used),
                     "%s{\"id\": %d, \"type\": %d, \"name\": \"%s\"",
                     i ? ", " : "", s->id, s->type, s->name);
    if (is_connection(s->type)) {
      used += snprintf(text + used, (size_t)(capacity - used),
                       ", \"origin\": %d, \"destination\": %d}", s->origin,
                       s->destination);
      /* A connection has closed its own brace and has no position or size to write. */
      continue;
    }
    used += snprintf(text + used, (size_t)(capacity - used),
                     ", \"position\": [%d, %d], \"size\": [%d, %d]", s->x,
                     s->y, s->width, s->height);
    if (s->pool) {
      used += snprintf(text + used, (size_t)(capacity - used),
                       ", \"pool\": %d", s->pool);
    }
    if (s->frames[0]) {
      used += snprintf(text + used, (size_t)(capacity - used), ", \"frames\": [");
      /* The count limit is needed because a full frames array has no closing 0. Box 500 becomes
         "frames": [5, 6]. */
      for (int f = 0; f < LITTLE_MAX_FRAMES && s->frames[f]; ++f) {
        used += snprintf(text + used, (size_t)(capacity - used), "%s%d",
                         f ? ", " : "", s->frames[f]);
      }
      used += snprintf(text + used, (size_t)(capacity - used), "]");
    }
    used += snprintf(text + used, (size_t)(capacity - used), "}");
  }
  /* Closes the symbols, the diagram, the list of diagrams and the document, in that order. */
  snprintf(text + used, (size_t)(capacity - used), "]}]}");
}
