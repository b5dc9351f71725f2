#pragma once
// The program's resources (menus and icons) come from a resource script in
// the usual syntax, which the program registers at start:
//
//   pm::register_resource_file(":/res/verodyne.rc");
//
// The layer reads MENU and ICON statements (and passes over the others for
// now). Names of files in ICON statements are taken relative to the
// script's folder, which may be inside Qt's resource system (":/...").
// To embed the script and the files it names, a target calls the CMake
// function verodyne_embed_resources(<target>) that src/pm provides; it puts
// every file of res/ under ":/res/".

#include <string>
#include <string_view>

namespace pm {

// Reads a script; `base_dir` is where its file names are looked up.
// Registered resources add to (and replace by id) those registered before.
// Returns false, registering nothing, when the script cannot be read;
// resource_error() then says why.
bool register_resources(std::string_view script, std::string_view base_dir);
bool register_resource_file(std::string_view path);
std::string resource_error();

}  // namespace pm
