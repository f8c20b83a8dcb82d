#pragma once
// The Foundation stand-in: folders, bundles, the file manager and process information.
#include "NSBundle.h"
#include "NSPathUtilities.h"
#include "NSProcessInfo.h"
