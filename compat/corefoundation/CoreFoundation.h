#pragma once
// The CoreFoundation stand-in, all of it.
#include "CFArray.h"
#include "CFBase.h"
#include "CFBundle.h"
#include "CFData.h"
#include "CFDictionary.h"
#include "CFNumber.h"
#include "CFRunLoop.h"
#include "CFString.h"
#include "CFURL.h"
