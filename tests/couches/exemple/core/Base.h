#pragma once
#include "ui/Cadre.h"
