// The engine with its parts in reach, for tests that drive or look into them directly.
#pragma once

#include "assist/engine.h"

namespace orv::test {

class TestEngine : public Engine {
public:
    using Engine::Engine;

    using Engine::admin;
    using Engine::attachments;
    using Engine::clones;
    using Engine::connections;
    using Engine::connectivity;
    using Engine::core;
    using Engine::counters;
    using Engine::cycle;
    using Engine::cycle_state;
    using Engine::data_file;
    using Engine::decoder;
    using Engine::displays;
    using Engine::error_handler;
    using Engine::executor;
    using Engine::first_run_files;
    using Engine::items;
    using Engine::keys;
    using Engine::labels;
    using Engine::listings;
    using Engine::mail;
    using Engine::mail_wiring;
    using Engine::outbox;
    using Engine::protected_files;
    using Engine::reactions;
    using Engine::roster;
    using Engine::roster_state;
    using Engine::schedule;
    using Engine::secrets;
    using Engine::self_test;
    using Engine::settings;
    using Engine::settings_edit;
    using Engine::system_commands;
    using Engine::task_file_saver;
    using Engine::task_timer;
    using Engine::tasks;
    using Engine::variables;
};

} // namespace orv::test
