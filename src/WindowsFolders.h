#pragma once

#include <string>

// Where Windows keeps a user's own data, for the program and the importer alike.
namespace WindowsFolders {

// The user's folder of the program below the application data folder
// (%APPDATA%\Zorvane), in UTF-8.
std::string UserDataDir();

} // namespace WindowsFolders
