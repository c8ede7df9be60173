/* The C interface from an installed libkovdgm.so: lays out a document in
 * one call, then shows the class factory and a call by name.
 * lay_out_c INPUT OUTPUT */
#include <stdio.h>

#include "kovdgm/kovdgm.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: lay_out_c INPUT OUTPUT\n");
    return 2;
  }
  kovdgm_layout_options options = kovdgm_default_layout_options();
  options.has_seed = 1;
  options.seed = 42;
  int32_t code = kovdgm_lay_out_file(argv[1], argv[2], NULL, &options);
  if (code != KOVDGM_OK) {
    fprintf(stderr, "lay_out_c: %s: %s\n", kovdgm_code_name(code),
            kovdgm_last_error());
    return 1;
  }
  printf("laid out %s into %s with libkovdgm %s\n", argv[1], argv[2],
         kovdgm_version());

  kovdgm_object* application = NULL;
  code = kovdgm_create_object(KOVDGM_CLASS_APPLICATION, &application);
  if (code != KOVDGM_OK) return 1;
  /* No host is registered here, so Run answers KOVDGM_E_NO_HOST. */
  const char* diagram[] = {"1"};
  code = kovdgm_invoke(application, "Run", 1, diagram);
  printf("Run without a host: %s\n", kovdgm_code_name(code));
  kovdgm_release(application);
  return code == KOVDGM_E_NO_HOST ? 0 : 1;
}
