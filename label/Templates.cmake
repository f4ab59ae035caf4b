# Copies the label templates beside the executable, stamping in the stored form of the
# templates' password (never the password itself).
string(LENGTH "${QUILLORY_TEMPLATE_PASSWORD}" _password_length)
if(NOT _password_length EQUAL 14)
  message(FATAL_ERROR "QUILLORY_TEMPLATE_PASSWORD must have 14 characters")
endif()
set(_salt "quillory-label")
string(SHA256 _digest "${_salt}${QUILLORY_TEMPLATE_PASSWORD}")
set(LABEL_PASSWORD "sha256:${_salt}:${_digest}")

file(GLOB _templates CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/label/*.fr3")
foreach(_template ${_templates})
  get_filename_component(_name "${_template}" NAME)
  configure_file("${_template}" "${CMAKE_BINARY_DIR}/bin/label/${_name}" @ONLY)
endforeach()
