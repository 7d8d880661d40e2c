#pragma once
#include "app/Coquille.h"
