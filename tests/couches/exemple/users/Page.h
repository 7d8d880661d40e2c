#pragma once
#include "contexte/Contexte.h"
#include "gateways/CLien.h"
#include "gateways/Autre.h"
