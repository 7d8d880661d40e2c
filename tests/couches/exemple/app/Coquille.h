#pragma once
#include "users/Page.h"
#include "ui/Cadre.h"
