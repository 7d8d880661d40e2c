#pragma once
#include "users/CDonnee.h"
