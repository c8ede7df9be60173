/* The layout component's C interface (libkovdgm.so): a class factory, calls
 * by method name with text arguments, the host's object model as a table of
 * C functions, and one-call layout, check and pictures of JSON and BPMN
 * documents. Usable from C and from any language that can call C. Nothing
 * here throws: every function answers a kovdgm_code, and kovdgm_last_error()
 * says more.
 *
 * Threads: every function may be called from any thread. An object runs
 * one layout at a time (a second Run of it meanwhile, from another thread or
 * from inside one of the host's functions, answers KOVDGM_E_BUSY); separate
 * objects may run at once. A run calls the host's functions only from the
 * thread that called Run, before Run returns, so a host served by several
 * objects at once must take calls from several threads. The document
 * functions call no host function and may run on several threads at once;
 * with tries > 1 they lay out on threads of their own. */
#ifndef KOVDGM_KOVDGM_H
#define KOVDGM_KOVDGM_H

#include <stddef.h>
#include <stdint.h>

#include "kovdgm/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. Stored by callers and shown by name: never renumber. */
typedef enum kovdgm_code {
  KOVDGM_OK = 0,
  KOVDGM_E_INVALID_ARGUMENT = 1,  /* a null pointer or an unusable value */
  KOVDGM_E_CLASS_NOT_AVAILABLE = 2, /* the factory knows no such class */
  KOVDGM_E_UNKNOWN_METHOD = 3,    /* the object has no method of that name */
  KOVDGM_E_ARGUMENT_COUNT = 4,    /* a method called with too few or many */
  KOVDGM_E_NO_HOST = 5,           /* Run before a host was registered */
  KOVDGM_E_DOCUMENT = 6,          /* a document unreadable or malformed */
  KOVDGM_E_NO_SUCH_DIAGRAM = 7,   /* a diagram number the document lacks */
  KOVDGM_E_OUT_OF_MEMORY = 8,
  KOVDGM_E_INTERNAL = 9,          /* a fault of the library itself */
  KOVDGM_E_BUSY = 10,             /* the object is already running a layout */
  /* A layout run failed: 100 + the component's error code. */
  KOVDGM_E_OVERFLOW = 101,
  KOVDGM_E_INDEX_OUT_OF_RANGE = 102,
  KOVDGM_E_LAYOUT_ARGUMENT = 103,
  KOVDGM_E_TYPE_MISMATCH = 104,   /* the launcher gave no model */
  KOVDGM_E_HOST_CALL_FAILED = 105 /* a host function answered non-zero */
} kovdgm_code;

/* Short lower-case name of a code ("unknown method", "overflow" ...). */
KOVDGM_API const char* kovdgm_code_name(int32_t code);
/* The message of the last failed call on this thread ("" after success):
 * what went wrong and where. Valid until the thread's next call. */
KOVDGM_API const char* kovdgm_last_error(void);
/* "0.1.0" */
KOVDGM_API const char* kovdgm_version(void);

/* ---- The host's object model ------------------------------------------
 * The diagram model as the layout reads and writes it. Ids, handles, flags
 * and statuses are 32-bit; a status of 0 is success, and a non-zero status
 * is an ordinary answer (the layout skips the item). An end flag other than
 * 0 means nothing more was found.
 * Every function answers its call result: 0 when the call itself worked;
 * anything else ends the layout run at once with KOVDGM_E_HOST_CALL_FAILED.
 * `context` is the table's own context pointer, handed back unchanged. */

/* Type, relation, property and message codes, and message box styles and
 * answers: the same as in the C++ kovdgm/host_model.h. */
#define KOVDGM_TYPE_ANY 0
#define KOVDGM_TYPE_ACTIVITY 6
#define KOVDGM_TYPE_START_SYMBOL 12
#define KOVDGM_TYPE_EVENT 777
#define KOVDGM_TYPE_GATEWAY 778
#define KOVDGM_TYPE_POOL 779
#define KOVDGM_TYPE_SWIMLANE 780
#define KOVDGM_TYPE_SEQUENCE_CONNECTION 781
#define KOVDGM_TYPE_MESSAGE_CONNECTION 782
#define KOVDGM_TYPE_ASSOCIATION 783
#define KOVDGM_TYPE_GROUP_BOX 848
#define KOVDGM_RELATION_ORIGIN 7          /* found value: a symbol id */
#define KOVDGM_RELATION_DESTINATION 9     /* found value: a symbol id */
#define KOVDGM_RELATION_FRAMED_SYMBOL 28  /* found value: a handle */
#define KOVDGM_RELATION_POOL_OF_SWIMLANE 29 /* found value: a pool id */
#define KOVDGM_PROPERTY_TYPE 0
#define KOVDGM_PROPERTY_POSITION 2    /* "x y": right edge, bottom edge */
#define KOVDGM_PROPERTY_SIZE 3        /* "width height" */
#define KOVDGM_PROPERTY_NAME_LABEL 20 /* written only */
#define KOVDGM_PROPERTY_NAME 23
#define KOVDGM_PROPERTY_ID 42         /* plain decimal */
#define KOVDGM_MESSAGE_SAVE_QUESTION 2333
#define KOVDGM_MESSAGE_BOX_TITLE 45237
#define KOVDGM_MESSAGE_NO_CONNECTION 45238
#define KOVDGM_MESSAGE_NO_START_SYMBOL 45239
#define KOVDGM_STYLE_YES_NO_CANCEL_QUESTION 35
#define KOVDGM_STYLE_OK_EXCLAMATION 48
#define KOVDGM_ANSWER_OK 1
#define KOVDGM_ANSWER_CANCEL 2
#define KOVDGM_ANSWER_YES 6
#define KOVDGM_ANSWER_NO 7
/* The interface name the launcher is asked for. */
#define KOVDGM_MODEL_INTERFACE "IKovImf"

typedef struct kovdgm_host_model {
  void* context;
  /* Next symbol of `type_code` (0: any) after `previous` (0 to start);
   * `name_filter` is "" for any name. */
  int32_t (*find_next_symbol)(void* context, int32_t diagram_id,
                              int32_t previous, const char* name_filter,
                              int32_t type_code, int32_t* found,
                              int32_t* end);
  int32_t (*open_symbol)(void* context, int32_t diagram_id, int32_t handle,
                         int32_t* reference, int32_t* status);
  /* Id 0 never opens. */
  int32_t (*open_symbol_by_id)(void* context, int32_t diagram_id, int32_t id,
                               int32_t* reference, int32_t* status);
  /* `buffer` arrives holding `length` blanks and a terminating NUL, with
   * room for `capacity` bytes in all (capacity > length). On status 0 the
   * host writes the whole value text there, NUL-terminated; a value that
   * does not fit in `capacity` bytes is a failed call. On a non-zero status
   * the buffer is not read. */
  int32_t (*get_symbol_property)(void* context, int32_t diagram_id,
                                 int32_t reference, int32_t property_code,
                                 char* buffer, int32_t length,
                                 int32_t capacity, int32_t* status);
  int32_t (*set_symbol_property)(void* context, int32_t diagram_id,
                                 int32_t reference, int32_t property_code,
                                 const char* text, int32_t* status);
  int32_t (*close_symbol)(void* context, int32_t diagram_id,
                          int32_t reference, int32_t* status);
  int32_t (*refresh_diagram)(void* context, int32_t diagram_id,
                             int32_t* status);
  /* `flag` points to a variable holding 0. */
  int32_t (*save_diagram)(void* context, int32_t diagram_id, int32_t* flag,
                          int32_t* status);
  int32_t (*find_next_related)(void* context, int32_t previous,
                               int32_t relation_code, int32_t item_id,
                               int32_t* found, int32_t* end);
  /* `flag` non-zero when the diagram has unsaved changes. */
  int32_t (*is_diagram_modified)(void* context, int32_t* flag);
} kovdgm_host_model;

/* The services around the model: the launcher that hands it out, the
 * message table and the modal message box. Same call-result rule. */
typedef struct kovdgm_host {
  void* context;
  /* The launcher: sets *model to the model of `interface_name`
   * (KOVDGM_MODEL_INTERFACE), or to NULL when it has none, which ends the
   * run with KOVDGM_E_TYPE_MISMATCH. The table must stay valid until the
   * run ends. Asked once at the start of every run. */
  int32_t (*request_model)(void* context, const char* interface_name,
                           const kovdgm_host_model** model);
  /* The string table: the text of message `message_id`, NUL-terminated,
   * into `buffer` of `capacity` bytes; a text that does not fit is cut. */
  int32_t (*get_message_text)(void* context, int32_t message_id,
                              char* buffer, int32_t capacity);
  /* The message box: shows `text` under `title` in `style` and sets
   * *answer to the button pressed (KOVDGM_ANSWER_...). */
  int32_t (*show_message_box)(void* context, const char* text,
                              const char* title, int32_t style,
                              int32_t* answer);
} kovdgm_host;

/* Registers the host whose model every Application object lays out. The
 * table is copied; its context must stay valid while registered. NULL
 * unregisters. A run in progress keeps the host it started with. */
KOVDGM_API int32_t kovdgm_register_host(const kovdgm_host* host);

/* ---- Objects: class factory, reference counting, calls by name -------- */

typedef struct kovdgm_object kovdgm_object;

/* The one class this library serves. */
#define KOVDGM_CLASS_APPLICATION "KovDgmLayout.Application"

/* Creates an object of class `class_name` with one reference, into
 * *object. Any other name: KOVDGM_E_CLASS_NOT_AVAILABLE, *object NULL. */
KOVDGM_API int32_t kovdgm_create_object(const char* class_name,
                                        kovdgm_object** object);
/* Both answer the new reference count (0 for a NULL object); the object is
 * destroyed when release brings it to 0, or, when that happens during its
 * own run (from a host callback), when that run ends. */
KOVDGM_API uint32_t kovdgm_add_ref(kovdgm_object* object);
KOVDGM_API uint32_t kovdgm_release(kovdgm_object* object);

/* Calls method `method` by name with `argument_count` text arguments.
 * Application's methods: "Run" (the diagram number as text) and "Seed"
 * (a decimal seed for the random walks, or "" for the clock). Names are
 * matched exactly. An unknown name: KOVDGM_E_UNKNOWN_METHOD. */
KOVDGM_API int32_t kovdgm_invoke(kovdgm_object* object, const char* method,
                                 int32_t argument_count,
                                 const char* const* arguments);

/* Early-bound Application.Run: lays out the diagram whose number
 * `command_line` holds, through the registered host. KOVDGM_OK when the run
 * completed, also when the user declined the save question or there was
 * nothing to lay out; else the run's error (KOVDGM_E_OVERFLOW ...), and
 * kovdgm_last_error() holds its message. What the run wrote stays. */
KOVDGM_API int32_t kovdgm_application_run(kovdgm_object* application,
                                          const char* command_line);
/* Early-bound Seed: every later Run of this object draws from a stream of
 * `seed`; kovdgm_application_clear_seed returns to the clock. */
KOVDGM_API int32_t kovdgm_application_set_seed(kovdgm_object* application,
                                               uint64_t seed);
KOVDGM_API int32_t kovdgm_application_clear_seed(kovdgm_object* application);

/* The start-up routine runs once when the library is loaded. Answers 1 when
 * it made this copy's own Application object, 0 when it found another copy
 * of the library already running in the process and did nothing. The first
 * copy marks the process by binding the abstract local socket name
 * "kovdgm-instance-PID", which the kernel frees with the process. */
KOVDGM_API int32_t kovdgm_startup_instance(void);

/* ---- Documents in one call ---------------------------------------------
 * Lays out JSON or BPMN documents on the library's own host. */

typedef enum kovdgm_save_first {
  KOVDGM_SAVE_FIRST_YES = 0,  /* save unsaved changes, then lay out */
  KOVDGM_SAVE_FIRST_NO = 1,   /* leave a modified diagram as it is */
  KOVDGM_SAVE_FIRST_CANCEL = 2
} kovdgm_save_first;

typedef struct kovdgm_layout_options {
  int32_t diagram;   /* 0: every diagram; else only this one */
  int32_t has_seed;  /* non-zero: use `seed`; 0: seeded from the clock */
  uint64_t seed;
  int32_t tries;     /* layouts tried per diagram, best kept: 1 to 1000; 0 means 1 */
  int32_t save_first; /* a kovdgm_save_first */
  /* non-zero: lay out exactly as the component's steps do, in 16 bits;
   * 0 (the default): in 32 bits, and the steps' plan is refined so that
   * sequence flows run left to right, except where they close a loop, and
   * cross little */
  int32_t literal;
} kovdgm_layout_options;

/* Options as a NULL pointer gives them: every diagram, clock seed, one
 * try, save first. */
KOVDGM_API kovdgm_layout_options kovdgm_default_layout_options(void);

/* Lays out the document at `input` (format from its extension, or `format`
 * "json" / "bpmn" when not NULL) and writes it to `output`, or back to
 * `input` when `output` is NULL, through a temporary file. A run that
 * fails answers its code and writes nothing. */
KOVDGM_API int32_t kovdgm_lay_out_file(const char* input, const char* output,
                                       const char* format,
                                       const kovdgm_layout_options* options);
/* Lays out a document of `length` bytes in memory, "json" or "bpmn", and
 * hands back the laid-out document in *output (NUL-terminated, *output_length
 * bytes without the NUL), to be freed with kovdgm_free. On failure *output
 * is NULL. */
KOVDGM_API int32_t kovdgm_lay_out_buffer(const char* text, size_t length,
                                         const char* format,
                                         const kovdgm_layout_options* options,
                                         char** output, size_t* output_length);
/* kovdgm_lay_out_buffer with `name` standing for the document in messages,
 * as the command names a file ("orders.bpmn: line 4, column 2: ..."); NULL
 * gives "the buffer". */
KOVDGM_API int32_t kovdgm_lay_out_named_buffer(
    const char* text, size_t length, const char* format, const char* name,
    const kovdgm_layout_options* options, char** output,
    size_t* output_length);

/* The quality figures of a document of `length` bytes in memory ("json" or
 * "bpmn"), as it stands: into *output the JSON text that `kovdgm check
 * --json` prints for a file named `name` (NULL: "the buffer") holding it,
 * byte for byte. `diagram` 0 checks every diagram, else that one
 * (KOVDGM_E_NO_SUCH_DIAGRAM when the document lacks it). Freed with
 * kovdgm_free; NULL on failure. */
KOVDGM_API int32_t kovdgm_check_buffer(const char* text, size_t length,
                                       const char* format, const char* name,
                                       int32_t diagram, char** output,
                                       size_t* output_length);

typedef struct kovdgm_picture_options {
  int32_t diagram; /* 0: the document's first diagram */
  int32_t png;     /* 0: SVG text; non-zero: PNG bytes */
  double scale;    /* PNG pixels per unit; 0 means 1 */
  int32_t width;   /* PNG width in pixels, the height follows; 0: by scale */
} kovdgm_picture_options;

/* Draws a diagram of a document of `length` bytes in memory as it stands,
 * as `kovdgm render` draws it: the SVG text (NUL-terminated) or the PNG
 * bytes (*output_length of them, then a NUL) into *output, freed with
 * kovdgm_free; NULL on failure. A NULL `options` draws the first diagram
 * as SVG. PNG needs librsvg, loaded on the first PNG: without it the call
 * answers KOVDGM_E_DOCUMENT and says so. `name` (NULL: "the buffer") stands
 * for the document in messages. */
KOVDGM_API int32_t kovdgm_render_buffer(const char* text, size_t length,
                                        const char* format, const char* name,
                                        const kovdgm_picture_options* options,
                                        char** output, size_t* output_length);
KOVDGM_API void kovdgm_free(void* memory);

#ifdef __cplusplus
}
#endif

#endif /* KOVDGM_KOVDGM_H */
