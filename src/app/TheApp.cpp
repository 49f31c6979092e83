// The one application object, alive for the whole process.
#include "CtavoRelixTesterApp.h"

tavo::app::CtavoRelixTesterApp theApp;
