// zorvane-import: installs an official question pool publication so that
// Zorvane can open it. See zorvane-import --help.

#include "DataFolders.h"
#include "FigureImages.h"
#include "ImportCommand.h"
#include "PlatformFiles.h"
#include "StagedFiles.h"
#ifndef ZORVANE_NO_PDF
#include "PdfReader.h"
#endif

#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The toolkit without any window: the tool runs where there is no display.
    // It is given no arguments, which it would complain of when they are not
    // text in the system's encoding, and it logs nothing: the importer says
    // what went wrong in one line of its own.
    wxInitializer initializer;
    if (!initializer.IsOk()) {
        std::cerr << "zorvane-import: cannot initialise wxWidgets\n";
        return 1;
    }
    wxLog::EnableLogging(false);
    const std::vector<std::string> args = PlatformFiles::Arguments(argc, argv);
    // Started again by itself to read a PDF or convert pictures.
#ifndef ZORVANE_NO_PDF
    if (args.size() == 2 && args[0] == PdfReader::kChildOption)
        return PdfReader::RunChild(args[1], std::cin, std::cout);
#endif
    if (args.size() == 2 && args[0] == FigureImages::kChildOption)
        return FigureImages::RunChild(args[1], std::cin, std::cout);
    // An interrupted import leaves no temporary files behind; one run for a
    // program can also be ended by a request on its standard input.
    StagedFiles::RemoveUncommittedOnSignal();
    if (std::find(args.begin(), args.end(), "--report") != args.end())
        StagedFiles::EndOnRequest(std::cin);
    return ImportCommand(DataFolders::ProgramDir(DataFolders::ExecutableDir()),
                         DataFolders::UserDir())
        .Run(args, std::cout, std::cerr);
}
