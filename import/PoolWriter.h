#pragma once

#include "FigureImages.h"
#include "PublishedPool.h"

#include <string>
#include <vector>

// Installs a pool in a data folder the way the program finds it: the pool
// file in exams/, its figures in images/ as YEAR-FIGURE.png, and its name in
// the catalogue exams/exams. Everything is written at once or not at all,
// and the catalogue last, so the program never lists a pool that is not there.
// Pools of one period share the names of their figures' files: a figure
// another pool shows is never replaced by another picture.
class PoolWriter {
public:
    struct Header {
        std::string name;      // the catalogue entry and file name
        std::string effective; // the date the pool takes effect
        std::string year;      // names the figure files
    };

    explicit PoolWriter(const std::string& data_dir);

    // Throws std::runtime_error with a one-line message; nothing is left written then.
    void WritePool(const PublishedPool& pool, const Header& header, const FigureImages& figures);

    // The pool in the program's pool file format.
    static std::string FormatPool(const PublishedPool& pool, const Header& header);

    std::string PoolPath(const std::string& name) const;
    std::string ImagePath(const std::string& year, const std::string& figure) const;
    std::string CataloguePath() const;
    // The file the catalogue is: a catalogue that is a symbolic link is
    // written through, its target replaced.
    std::string CatalogueFile() const;

private:
    // Throws std::runtime_error naming the pool when the figures would
    // replace, with other pixels, a figure of another pool listed.
    void KeepOtherPoolsFigures(const PublishedPool& pool, const Header& header,
                               const FigureImages& figures,
                               const std::vector<std::string>& listed) const;

    std::string data_dir;
};
