#include <wx/image.h>
#include <wx/init.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The zip, XML and image classes need the toolkit set up; no display is used.
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 1;
    // The tests make and read pictures themselves, whatever the importer's own
    // process needs.
    wxInitAllImageHandlers();
    return RUN_ALL_TESTS();
}
