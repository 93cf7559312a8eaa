// The engine with its parts in reach, for tests that drive or look into them directly.
#pragma once

#include "assist/engine.h"

namespace orv::test {

// The install wizard and its self-test as a test sets them; the set-up layer's own are tested
// in tests/setup.
struct FakeScreens : SelfTestPort, EngineSelfTest, SetupScreens {
    void loop_back_received() override { ++loop_backs; }
    bool wizard_on_screen() const override { return wizard; }
    void self_test_done() override { ++self_tests_done; }
    bool wizard_open() const override { return wizard; }
    bool self_test_shown() const override { return self_test; }
    SetupPorts ports() { return {*this, *this, *this}; }

    bool wizard = false, self_test = false;
    int loop_backs = 0, self_tests_done = 0;
};

// Built before the engine, which is handed its ports.
struct FakeScreensHolder {
    FakeScreens screens;
};

class TestEngine : private FakeScreensHolder, public Engine {
public:
    TestEngine(const DataHome& home, UiPort& ui, Connections connections = system_connections())
        : Engine(home, ui, screens.ports(), std::move(connections)) {}
    // With the set-up layer's own state.
    TestEngine(const DataHome& home, UiPort& ui, SetupPorts setup,
               Connections connections = system_connections())
        : Engine(home, ui, setup, std::move(connections)) {}

    using FakeScreensHolder::screens;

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
    using Engine::settings;
    using Engine::settings_edit;
    using Engine::system_commands;
    using Engine::task_file_saver;
    using Engine::task_timer;
    using Engine::tasks;
    using Engine::variables;
};

} // namespace orv::test
