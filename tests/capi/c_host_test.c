/* A host in plain C lays its own diagram out through the class factory and
 * calls by name; the result must equal what the library's own memory host
 * makes of the same diagram with the same seed. Also: the factory's,
 * dispatch's and run's error codes, and the start-up routine of a second
 * copy of the library. Usage: c_host_test PATH-OF-libkovdgm.so */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "kovdgm/kovdgm.h"
#include "little_model.h"

/* The one state all the tests share besides run_message and the library's registered host. Each
   test builds its own little_model, drives the library through its C interface, and compares the
   return codes, the last error text and what the model saved. A failed check adds one here and the
   test carries on, so a single run reports every failure it reaches; main turns the count into the
   exit status. Since the host registration is shared by the whole process, a test that registers a
   host also clears it with NULL before it returns. */
static int failures = 0;

/* Does not leave the test on failure, so code that goes on to use a checked pointer needs its own
   test for NULL. The do-while makes the macro one statement, which lets it stand after an unbraced
   if. */
#define CHECK(condition)                                                 \
  do {                                                                   \
    if (!(condition)) {                                                  \
      fprintf(stderr, "%s:%d: failed: %s (last error: %s)\n", __FILE__,  \
              __LINE__, #condition, kovdgm_last_error());                \
      failures++;                                                        \
    }                                                                    \
  } while (0)

/* The expression is evaluated once, into code_, so a call with side effects may stand here. The
   expected value is evaluated again for the message and should stay a plain constant. */
#define CHECK_CODE(expression, expected)                                 \
  do {                                                                   \
    int32_t code_ = (expression);                                        \
    if (code_ != (expected)) {                                           \
      fprintf(stderr, "%s:%d: %s gave %d (%s), wanted %d: %s\n",         \
              __FILE__, __LINE__, #expression, code_,                    \
              kovdgm_code_name(code_), (expected), kovdgm_last_error()); \
      failures++;                                                        \
    }                                                                    \
  } while (0)

/* Must stay the same number as the text "7" that run_by_name passes to Seed; otherwise the
   comparisons would set layouts of different seeds against each other. */
static const uint64_t kSeed = 7;
/* The message of the last run_by_name, kept past its clean-up calls. */
static char run_message[1024];

/* Lays `model` out through the factory and dispatch with kSeed. */
static int32_t run_by_name(little_model* model) {
  /* The host lives in this frame, so it is registered only for the length of the call and taken
     back before the return. */
  kovdgm_host host = little_host(model);
  kovdgm_object* application = NULL;
  const char* seed[] = {"7"};
  const char* diagram[] = {"1"};
  CHECK_CODE(kovdgm_register_host(&host), KOVDGM_OK);
  CHECK_CODE(kovdgm_create_object(KOVDGM_CLASS_APPLICATION, &application),
             KOVDGM_OK);
  CHECK_CODE(kovdgm_invoke(application, "Seed", 1, seed), KOVDGM_OK);
  int32_t code = kovdgm_invoke(application, "Run", 1, diagram);
  snprintf(run_message, sizeof run_message, "%s", kovdgm_last_error());
  /* Zero means the reference from kovdgm_create_object was the last one: neither invoke, even one
     that failed, left another behind. */
  CHECK(kovdgm_release(application) == 0);
  kovdgm_register_host(NULL);
  return code;
}

/* The integers after `key` ("position": [x, y]) on `line`; 0 when absent. */
static int read_pair(const char* line, const char* key, int* a, int* b) {
  /* The key is passed with its quotes, and its first occurrence on the line counts. For "size":
     [100, 80] the scan starts after the key and gives 100 and 80. The result is 1 once both
     numbers are read; with only one readable the result is 0, though a has already been written. */
  const char* at = strstr(line, key);
  return at != NULL && sscanf(at + strlen(key), ": [%d, %d]", a, b) == 2;
}

/* The line of the laid-out JSON document that holds symbol `id`, copied
 * into `line`; NULL when there is none. */
static const char* line_of(const char* document, int32_t id, char* line,
                           size_t capacity) {
  char key[32];
  /* The comma after the number keeps symbol 1 from matching symbol 12. The spacing has to be
     exactly what the library's JSON writer puts out, with the id first in its object and the whole
     symbol on one line. */
  snprintf(key, sizeof key, "{ \"id\": %d,", id);
  const char* start = strstr(document, key);
  if (start == NULL) return NULL;
  const char* end = strchr(start, '\n');
  size_t length = end ? (size_t)(end - start) : strlen(start);
  /* An overlong line is cut to leave room for the NUL: with the caller's 512 bytes, 511 characters
     remain. A pair beyond the cut would read as absent. */
  if (length >= capacity) length = capacity - 1;
  memcpy(line, start, length);
  line[length] = '\0';
  return line;
}

/* Every symbol's saved geometry in `model` against the memory host's. */
static void check_same_as_memory_host(const little_model* model,
                                      const char* document) {
  for (int32_t i = 0; i < model->symbol_count; ++i) {
    const little_symbol* s = &model->saved[i];
    char text[512];
    /* Symbols are matched by id, so the order in which the document lists them does not matter. */
    const char* line = line_of(document, s->id, text, sizeof text);
    /* The zeros keep the failure message below well defined when a pair is missing from the line. */
    int x = 0, y = 0, w = 0, h = 0, lx = 0, ly = 0;
    CHECK(line != NULL);
    /* Of a sequence connection only the presence of its line is checked, not its geometry. */
    if (line == NULL || s->type == KOVDGM_TYPE_SEQUENCE_CONNECTION) continue;
    int has_label = read_pair(line, "\"label\"", &lx, &ly);
    CHECK(read_pair(line, "\"position\"", &x, &y));
    CHECK(read_pair(line, "\"size\"", &w, &h));
    /* has_label is 0 or 1 here, so the model must keep its own flag to those values too. Label
       coordinates are compared only once both sides are known to have a label. */
    if (x != s->x || y != s->y || w != s->width || h != s->height ||
        has_label != s->has_label ||
        (has_label && (lx != s->label_x || ly != s->label_y))) {
      fprintf(stderr,
              "symbol %d: C host %d %d / %d %d label %d %d %d, memory host "
              "%d %d / %d %d label %d %d %d\n",
              s->id, s->x, s->y, s->width, s->height, s->has_label,
              s->label_x, s->label_y, x, y, w, h, has_label, lx, ly);
      failures++;
    }
  }
}

/* Compares the saved array byte for byte with the symbols of a freshly initialised model, so a
   difference in any field counts, not only in the position. It shows that the run did not merely
   save the diagram as it was. */
static int moved_anything(const little_model* model) {
  little_model initial;
  little_model_init(&initial);
  return memcmp(initial.symbols, model->saved, sizeof model->saved) != 0;
}

static void test_layout_equals_memory_host(void) {
  little_model model;
  little_model_init(&model);
  static char json[16384];
  /* Written before the run, so that both hosts start from the same diagram. */
  little_model_json(&model, json, sizeof json);

  CHECK_CODE(run_by_name(&model), KOVDGM_OK);
  CHECK(model.save_count >= 1);
  CHECK(moved_anything(&model));
  /* A count other than zero would mean that the run did not balance the references it took on the
     host's objects. All the slots are checked. */
  for (int r = 0; r < LITTLE_MAX_REFERENCES; ++r) CHECK(model.references[r] == 0);

  kovdgm_layout_options options = kovdgm_default_layout_options();
  options.has_seed = 1;
  options.seed = kSeed;
  /* The component's own run is literal; so is this layout. */
  CHECK(options.literal == 0);
  options.literal = 1;
  char* laid_out = NULL;
  size_t length = 0;
  CHECK_CODE(kovdgm_lay_out_buffer(json, strlen(json), "json", &options,
                                   &laid_out, &length),
             KOVDGM_OK);
  /* Equality with strlen shows both that the length leaves out the closing NUL and that no NUL
     stands inside the document. */
  CHECK(laid_out != NULL && length == strlen(laid_out));
  if (laid_out != NULL) check_same_as_memory_host(&model, laid_out);
  kovdgm_free(laid_out);
}

/* Two models initialised alike are run once by name, with the seed as text, and once through the
   typed functions, with the seed as a number. The saved arrays must then agree in every byte. */
static void test_early_bound_run_equals_dispatch(void) {
  little_model by_name, early;
  little_model_init(&by_name);
  little_model_init(&early);
  CHECK_CODE(run_by_name(&by_name), KOVDGM_OK);

  kovdgm_host host = little_host(&early);
  kovdgm_object* application = NULL;
  kovdgm_register_host(&host);
  CHECK_CODE(kovdgm_create_object(KOVDGM_CLASS_APPLICATION, &application),
             KOVDGM_OK);
  CHECK_CODE(kovdgm_application_set_seed(application, kSeed), KOVDGM_OK);
  CHECK_CODE(kovdgm_application_run(application, "1"), KOVDGM_OK);
  kovdgm_release(application);
  kovdgm_register_host(NULL);
  CHECK(memcmp(by_name.saved, early.saved, sizeof early.saved) == 0);
}

static void test_factory_and_reference_counts(void) {
  /* Starts as a pointer that is not NULL and is never followed, so the check below proves that a
     refused create writes NULL itself rather than leaving the variable alone. */
  kovdgm_object* object = (kovdgm_object*)&failures;
  CHECK_CODE(kovdgm_create_object("KovDgmLayout.Document", &object),
             KOVDGM_E_CLASS_NOT_AVAILABLE);
  CHECK(object == NULL);
  CHECK(strstr(kovdgm_last_error(), "KovDgmLayout.Document") != NULL);
  CHECK_CODE(kovdgm_create_object(NULL, &object), KOVDGM_E_INVALID_ARGUMENT);
  CHECK_CODE(kovdgm_create_object(KOVDGM_CLASS_APPLICATION, NULL),
             KOVDGM_E_INVALID_ARGUMENT);

  CHECK_CODE(kovdgm_create_object(KOVDGM_CLASS_APPLICATION, &object),
             KOVDGM_OK);
  /* The refused calls above left a message; a call that succeeds must clear it. */
  CHECK(kovdgm_last_error()[0] == '\0');
  /* Creation hands out the first reference, so adding one gives 2 and the two releases give 1 and
     0. After the 0 the object must not be used again. */
  CHECK(kovdgm_add_ref(object) == 2);
  CHECK(kovdgm_release(object) == 1);
  CHECK(kovdgm_release(object) == 0);
  CHECK(kovdgm_add_ref(NULL) == 0 && kovdgm_release(NULL) == 0);
}

/* Needs no host to be registered. The bad names, counts and arguments must still get their own
   codes, which shows they are examined before the host is looked for; only the well-formed Run at
   the end gets as far as KOVDGM_E_NO_HOST. */
static void test_dispatch_errors(void) {
  kovdgm_object* application = NULL;
  const char* one[] = {"1"};
  const char* bad_seed[] = {"-3"};
  kovdgm_create_object(KOVDGM_CLASS_APPLICATION, &application);
  CHECK_CODE(kovdgm_invoke(application, "Layout", 1, one),
             KOVDGM_E_UNKNOWN_METHOD);
  CHECK(strstr(kovdgm_last_error(), "Layout") != NULL);
  /* Method names are matched with their case: "Run" exists, "run" does not. */
  CHECK_CODE(kovdgm_invoke(application, "run", 1, one),
             KOVDGM_E_UNKNOWN_METHOD);
  CHECK_CODE(kovdgm_invoke(application, NULL, 1, one),
             KOVDGM_E_INVALID_ARGUMENT);
  CHECK_CODE(kovdgm_invoke(application, "Run", 0, NULL),
             KOVDGM_E_ARGUMENT_COUNT);
  /* The array holds one pointer although the count says two, so the count has to be refused before
     the array is read, or the read would pass its end. */
  CHECK_CODE(kovdgm_invoke(application, "Run", 2, one),
             KOVDGM_E_ARGUMENT_COUNT);
  CHECK_CODE(kovdgm_invoke(application, "Run", 1, NULL),
             KOVDGM_E_INVALID_ARGUMENT);
  /* A seed is unsigned; a negative text must be refused, not wrapped round to a large number. */
  CHECK_CODE(kovdgm_invoke(application, "Seed", 1, bad_seed),
             KOVDGM_E_INVALID_ARGUMENT);
  CHECK_CODE(kovdgm_invoke(NULL, "Run", 1, one), KOVDGM_E_INVALID_ARGUMENT);
  CHECK_CODE(kovdgm_application_run(NULL, "1"), KOVDGM_E_INVALID_ARGUMENT);
  /* No host registered. */
  CHECK_CODE(kovdgm_invoke(application, "Run", 1, one), KOVDGM_E_NO_HOST);
  kovdgm_release(application);
}

static void test_run_errors_cross_as_codes(void) {
  little_model model;
  little_model_init(&model);
  /* Each case initialises the model afresh, because both the run and the switches set here change
     it. The switches must be set before run_by_name, which builds the host from the model. */
  model.hand_out_model = 0;
  CHECK_CODE(run_by_name(&model), KOVDGM_E_TYPE_MISMATCH);
  CHECK(strstr(run_message, "IKovImf") != NULL);

  little_model_init(&model);
  model.fail_after = 5;
  CHECK_CODE(run_by_name(&model), KOVDGM_E_HOST_CALL_FAILED);
  CHECK(strstr(run_message, "answered 1") != NULL);
  /* The failure came before the first save, so the host's diagram is left as it was. */
  CHECK(model.save_count == 0);

  little_model_init(&model);
  model.diagram = 2; /* the host knows no diagram 1: its calls fail */
  CHECK_CODE(run_by_name(&model), KOVDGM_E_HOST_CALL_FAILED);
}

/* Broken host tables end the run with a code and a message, not a crash. */
static void test_broken_host_tables_are_failed_calls(void) {
  little_model model;
  little_model_init(&model);
  model.table.open_symbol = NULL;
  CHECK_CODE(run_by_name(&model), KOVDGM_E_HOST_CALL_FAILED);
  CHECK(strstr(run_message, "gives no function open_symbol") != NULL);

  little_model_init(&model);
  model.no_terminator = 1;
  CHECK_CODE(run_by_name(&model), KOVDGM_E_HOST_CALL_FAILED);
  CHECK(strstr(run_message, "ending in NUL") != NULL);
}

/* A host that calls Run again from inside a run is turned away; the outer
 * run goes on. */
static void test_run_is_not_reentered(void) {
  little_model model;
  little_model_init(&model);
  /* A modified model makes the run ask its save question and then save at least twice, as
     test_declined_save_question_changes_nothing shows for the answer yes. */
  model.modified = 1;
  kovdgm_host host = little_host(&model);
  kovdgm_object* application = NULL;
  kovdgm_register_host(&host);
  kovdgm_create_object(KOVDGM_CLASS_APPLICATION, &application);
  /* Can only be set once the object exists, and must be set before the run starts, since the model
     makes the inner call itself. */
  model.reenter = application;
  CHECK_CODE(kovdgm_application_run(application, "1"), KOVDGM_OK);
  /* The inner call's code is kept by the model, because the outer run's own result is KOVDGM_OK
     and says nothing of it. */
  CHECK(model.reentered_code == KOVDGM_E_BUSY);
  CHECK(model.save_count >= 2);
  kovdgm_release(application);
  kovdgm_register_host(NULL);
}

/* A host that releases the object from inside its run: the run goes on to
 * its end, and the object goes then (the sanitizer builds see any use of
 * it after it went). */
static void test_release_during_its_run_waits_for_the_run(void) {
  little_model model;
  little_model_init(&model);
  model.modified = 1;
  kovdgm_host host = little_host(&model);
  kovdgm_object* application = NULL;
  kovdgm_register_host(&host);
  kovdgm_create_object(KOVDGM_CLASS_APPLICATION, &application);
  /* Hands the test's only reference to the model. This function therefore never releases the
     object, and must not touch it after the run. */
  model.release = application;
  CHECK_CODE(kovdgm_application_run(application, "1"), KOVDGM_OK);
  /* The model clears the field when it has released the object. Without this check the test would
     also pass if the release had never happened. */
  CHECK(model.release == NULL);
  CHECK(model.save_count >= 2);
  kovdgm_register_host(NULL);
}

/* Tries are bounded as on the command line; far too many is refused before
 * anything is copied for them. */
static void test_tries_are_bounded(void) {
  little_model model;
  little_model_init(&model);
  static char json[16384];
  little_model_json(&model, json, sizeof json);
  kovdgm_layout_options options = kovdgm_default_layout_options();
  char* out = NULL;
  /* One value below the range, one just past its upper end of 1000, and one so large that
     preparing for each try would be costly. */
  const int32_t refused[] = {-1, 1001, 100000000};
  for (size_t i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
    options.tries = refused[i];
    CHECK_CODE(kovdgm_lay_out_buffer(json, strlen(json), "json", &options, &out, NULL),
               KOVDGM_E_INVALID_ARGUMENT);
    CHECK(strstr(kovdgm_last_error(), "1 to 1000") != NULL);
    CHECK(out == NULL);
  }
  options.tries = 2;
  options.has_seed = 1;
  /* The length pointer may be NULL when the caller does not want the length, as here. */
  CHECK_CODE(kovdgm_lay_out_buffer(json, strlen(json), "json", &options, &out, NULL),
             KOVDGM_OK);
  kovdgm_free(out);
}

static void test_declined_save_question_changes_nothing(void) {
  little_model model;
  little_model_init(&model);
  model.modified = 1;
  model.answer = KOVDGM_ANSWER_NO;
  /* Declining is an answer and not an error, so the run reports KOVDGM_OK although it saved
     nothing. */
  CHECK_CODE(run_by_name(&model), KOVDGM_OK);
  CHECK(model.messages_shown == 1);
  CHECK(model.save_count == 0);

  little_model_init(&model);
  model.modified = 1;
  model.answer = KOVDGM_ANSWER_YES;
  CHECK_CODE(run_by_name(&model), KOVDGM_OK);
  CHECK(model.save_count >= 2);
}

static void test_documents_in_one_call(void) {
  char* out = NULL;
  /* Cut off after the opening bracket. The same text gives an argument error as "yaml" and a
     document error as "json", so the format name is judged before the text is parsed. */
  const char* broken = "{\"kovdgm\": 1, \"diagrams\": [";
  CHECK_CODE(kovdgm_lay_out_buffer(broken, strlen(broken), "yaml", NULL,
                                   &out, NULL),
             KOVDGM_E_INVALID_ARGUMENT);
  CHECK_CODE(kovdgm_lay_out_buffer(broken, strlen(broken), "json", NULL,
                                   &out, NULL),
             KOVDGM_E_DOCUMENT);
  CHECK(strstr(kovdgm_last_error(), "line 1") != NULL);
  CHECK(out == NULL);

  little_model model;
  little_model_init(&model);
  static char json[16384];
  little_model_json(&model, json, sizeof json);
  kovdgm_layout_options options = kovdgm_default_layout_options();
  options.diagram = 9;
  CHECK_CODE(kovdgm_lay_out_buffer(json, strlen(json), "json", &options,
                                   &out, NULL),
             KOVDGM_E_NO_SUCH_DIAGRAM);
  /* Back to the default, or the missing diagram 9 could hide the refusal of save_first. */
  options.diagram = 0;
  options.save_first = 5;
  CHECK_CODE(kovdgm_lay_out_buffer(json, strlen(json), "json", &options,
                                   &out, NULL),
             KOVDGM_E_INVALID_ARGUMENT);
  CHECK_CODE(kovdgm_lay_out_file("/nonexistent/order.json", NULL, NULL, NULL),
             KOVDGM_E_DOCUMENT);
  CHECK(strstr(kovdgm_last_error(), "/nonexistent/order.json") != NULL);
}

/* A second copy of the library in the same process: its start-up routine
 * finds the first one running and stands aside, yet it still serves. */
static void test_second_copy_stands_aside(const char* library) {
  CHECK(kovdgm_startup_instance() == 1);
  /* An array and not a pointer to a literal, because mkstemp writes the name it chose over the X
     characters. A copy under a new name is needed since dlopen on the file already loaded would
     only return the same library again. */
  char copy[] = "/tmp/kovdgm-copy-XXXXXX";
  int fd = mkstemp(copy);
  FILE* in = fopen(library, "rb");
  CHECK(fd >= 0 && in != NULL);
  if (fd < 0 || in == NULL) return;
  char block[65536];
  size_t n;
  while ((n = fread(block, 1, sizeof block, in)) > 0) {
    CHECK(write(fd, block, n) == (ssize_t)n);
  }
  fclose(in);
  /* Closed before dlopen, which opens the copy by its name. */
  close(fd);
  void* second = dlopen(copy, RTLD_NOW | RTLD_LOCAL);
  CHECK(second != NULL);
  if (second != NULL) {
    /* POSIX lets a dlsym result stand for a function this way. */
    int32_t (*startup)(void) = NULL;
    int32_t (*create)(const char*, kovdgm_object**) = NULL;
    uint32_t (*release)(kovdgm_object*) = NULL;
    *(void**)&startup = dlsym(second, "kovdgm_startup_instance");
    *(void**)&create = dlsym(second, "kovdgm_create_object");
    *(void**)&release = dlsym(second, "kovdgm_release");
    /* A different address proves that this is a second copy with its own state, not the one the
       program is linked with. */
    CHECK(startup != NULL && startup != kovdgm_startup_instance);
    if (startup != NULL) CHECK(startup() == 0);
    kovdgm_object* object = NULL;
    if (create != NULL && release != NULL) {
      CHECK(create(KOVDGM_CLASS_APPLICATION, &object) == KOVDGM_OK);
      /* The object goes back through the copy that made it, and before dlclose, which may unmap
         that copy's code. */
      CHECK(release(object) == 0);
    }
    dlclose(second);
  } else {
    fprintf(stderr, "dlopen: %s\n", dlerror());
  }
  unlink(copy);
}

/* Internal symbols stay inside the library. */
static void test_only_the_public_interface_is_exported(const char* library) {
  /* With RTLD_NOLOAD a handle comes back only if the library is already in the process, so the
     path must name the file this program runs with. The handle still counts as a reference and
     needs its dlclose. */
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  CHECK(handle != NULL);
  if (handle == NULL) return;
  /* Shows that the lookup works on this handle, which gives the NULL expected next its meaning.
     The mangled name there has to follow the signature of Fail: after a change of its parameters
     the old name would be absent whether or not the function is exported. */
  CHECK(dlsym(handle, "kovdgm_application_run") != NULL);
  /* kovdgm::capi::Fail(int, std::string const&) */
  CHECK(dlsym(handle,
              "_ZN6kovdgm4capi4FailEiRKNSt7__cxx1112basic_stringIcSt11char_"
              "traitsIcESaIcEEE") == NULL);
  dlclose(handle);
}

/* Exit status 2 stands for a wrong call, 1 for failed checks and 0 for success, so a test runner
   can tell them apart. */
int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s PATH-OF-libkovdgm.so\n", argv[0]);
    return 2;
  }
  test_second_copy_stands_aside(argv[1]);
  test_only_the_public_interface_is_exported(argv[1]);
  test_factory_and_reference_counts();
  test_dispatch_errors();
  test_layout_equals_memory_host();
  test_early_bound_run_equals_dispatch();
  test_run_errors_cross_as_codes();
  test_declined_save_question_changes_nothing();
  test_broken_host_tables_are_failed_calls();
  test_run_is_not_reentered();
  test_release_during_its_run_waits_for_the_run();
  test_tries_are_bounded();
  test_documents_in_one_call();
  if (failures != 0) {
    fprintf(stderr, "%d check(s) failed\n", failures);
    return 1;
  }
  printf("all C host checks passed\n");
  return 0;
}
