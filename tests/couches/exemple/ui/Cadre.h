#pragma once
#include "core/Base.h"
#include "users/Page.h"
