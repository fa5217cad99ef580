// Every record of the mail records.
#pragma once

#include "models/account.h"
#include "models/address.h"
#include "models/agent.h"
#include "models/filter.h"
#include "models/folder.h"
#include "models/json_form.h"
#include "models/label.h"
#include "models/message.h"
#include "models/provider.h"
#include "models/signature.h"
#include "models/store_time.h"
#include "models/style_profile.h"
#include "models/task.h"
