// The harness with the shell's own header, for the tests of the shell itself.
#pragma once

#include "app/mail_app.h"
#include "desktop_fixture.h"
