#pragma once
#include <QWidget>
#include "users/Page.h"
