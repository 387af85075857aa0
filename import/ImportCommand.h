#pragma once

#include <ostream>
#include <string>
#include <vector>

class FigureImages;
class PublishedPool;

// The command line of zorvane-import: reads an official pool publication and
// either reports on it (--check) or installs it in the data folder.
class ImportCommand {
public:
    explicit ImportCommand(const std::string& default_data_dir);

    // args without the program name. Returns the exit status: 0 on success,
    // 1 when the import failed, 2 for a wrong command line.
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

private:
    void ParseArguments(const std::vector<std::string>& args);
    void CheckPool(const PublishedPool& pool, const FigureImages& figures, std::ostream& out) const;
    void ImportPool(const PublishedPool& pool, const FigureImages& figures, std::ostream& out,
                    std::ostream& err) const;
    std::string ExistingImage(const std::string& year, const std::string& figure) const;

    std::string data_dir;
    bool help = false;
    bool check = false;
    std::string name;
    std::string effective;
    std::string period;
    std::string file;
};
