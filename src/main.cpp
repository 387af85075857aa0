#include "Main.h"

wxIMPLEMENT_APP(Main);
