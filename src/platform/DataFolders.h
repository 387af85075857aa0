#pragma once

#include <string>

// The two data folders the program reads, with one layout (exams/exams,
// exams/NAME.txt, images/YEAR-FIGURE.png): its own beside the executable,
// which only an administrator may write once installed, and the user's own,
// into which anyone may import a pool.
namespace DataFolders {

// The folder of the running executable.
std::string ExecutableDir();

// The program's own folder: share/zorvane beside the executable's folder.
std::string ProgramDir(const std::string& exec_dir);

// The importer, zorvane-import, in the executable's folder: the program runs
// it to import a pool, and it runs itself again to read a PDF.
std::string Importer(const std::string& exec_dir);

// Whether this user may add and replace files in the data folder, which is
// made when missing.
bool MayWriteIn(const std::string& dir);

// $XDG_DATA_HOME/zorvane, by default ~/.local/share/zorvane; empty when no
// home folder is known.
std::string UserDir();

} // namespace DataFolders
