// Every door the window is handed, and the port to the person in front of it.
#pragma once

#include "assist/doors/agent_door.h"
#include "assist/doors/commands_door.h"
#include "assist/doors/company_door.h"
#include "assist/doors/controls_door.h"
#include "assist/doors/gateways_door.h"
#include "assist/doors/help_door.h"
#include "assist/doors/items_door.h"
#include "assist/doors/logs_door.h"
#include "assist/doors/me_door.h"
#include "assist/doors/roster_door.h"
#include "assist/doors/self_test_door.h"
#include "assist/doors/server_door.h"
#include "assist/doors/support_door.h"
#include "assist/doors/tasks_door.h"
#include "assist/doors/templates_door.h"
#include "assist/doors/test_door.h"
#include "assist/doors/watch_door.h"
#include "assist/doors/window_door.h"
#include "assist/doors/wizard_door.h"

namespace orv {

class UiPort;

struct Doors {
    MeDoor& me;
    AgentDoor& agent;
    ServerDoor& server;
    CommandsDoor& commands;
    TasksDoor& tasks;
    TemplatesDoor& templates;
    ItemsDoor& items;
    ControlsDoor& controls;
    TestDoor& test;
    SupportDoor& support;
    GatewaysDoor& gateways;
    WatchDoor& watch;
    CompanyDoor& company;
    RosterDoor& roster;
    LogsDoor& logs;
    HelpDoor& help;
    WindowDoor& window;
    // The install wizard and its e-mail engine self-test, which the set-up layer drives.
    WizardDoor& wizard;
    SelfTestDoor& self_test;
    // What the panels tell, ask and let choose.
    UiPort& person;
};

} // namespace orv
