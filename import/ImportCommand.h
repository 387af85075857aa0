#pragma once

#include "PoolWriter.h"

#include <ostream>
#include <string>
#include <vector>

class FigureImages;
class PublishedPool;

// The command line of zorvane-import: reads an official pool publication and
// either reports on it (--check) or installs it in the data folder, telling
// how it goes as text or, with --report, as an ImportReport.
class ImportCommand {
public:
    // Without --data-dir the pool goes to the program's own data folder when
    // it may be written, otherwise to the user's own one (made when missing);
    // --user chooses the user's folder. An empty user folder means none.
    explicit ImportCommand(const std::string& program_data_dir,
                           const std::string& user_data_dir = std::string());

    // args without the program name. Returns the exit status: 0 on success,
    // 1 when the import failed, 2 for a wrong command line.
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

private:
    void ParseArguments(const std::vector<std::string>& args);
    // The pool file's header, as the options and the document give it.
    PoolWriter::Header MakeHeader(const PublishedPool& pool) const;
    // Why the program could not use the pool, one line each.
    std::vector<std::string> Faults(const PublishedPool& pool) const;
    void CheckPool(const PublishedPool& pool, const FigureImages& figures,
                   const std::vector<std::string>& faults, std::ostream& out) const;
    void ImportPool(const PublishedPool& pool, const FigureImages& figures, std::ostream& out,
                    std::ostream& err);
    std::string ExistingImage(const std::string& year, const std::string& figure) const;
    void ChooseDataDir(std::ostream& out);
    // With --report, a line of progress on out.
    void Progress(const std::string& text, std::ostream& out) const;
    // A warning or an error, as text on err or as a line of the report on out.
    void Tell(const char* what, const std::string& text, std::ostream& out,
              std::ostream& err) const;

    std::string program_dir;
    std::string user_dir;
    std::string importer; // reads PDFs in a process of its own
    std::string data_dir; // empty until chosen
    bool user = false;
    bool help = false;
    bool check = false;
    bool report = false;
    std::string name;
    std::string effective;
    std::string period;
    std::string file;
};
