#pragma once
// One sitting of the robot player against several games, each in a process
// of its own, one game of each in turn: the game on Wayland, the bare
// Wayland floor client, and the game on X, say, all on one X server.
//
//   robot_bench --sitting [--games N] [--compositor TITLE] [--x-display NAME]
//                         NAME=COMMAND...
//
// Each COMMAND (run by /bin/sh) speaks a line protocol on its stdin and
// stdout: "play LIGHT" asks for a game; it answers "window ID" once its
// window shows and has the keyboard, ID being its X window or 0 for a
// Wayland client, whose pixels the robot then reads from the compositor's
// window (the top-level X window whose name begins with TITLE, "Weston
// Compositor" unless given); on "watching" it plays, and ends with
//   game TEST GO_READ GO_FRAME KEY_ARRIVED KEY_READ PRESENTED SCORE done|lost
// in steady_clock (CLOCK_MONOTONIC) ns; PRESENTED and SCORE are -1 where the
// client has none. "quit" ends it. N games of each (12 unless given); the
// report is a Markdown table of stretches per NAME. With --x-display, the
// X clients' windows are on that X server, and the compositor keeps its
// own server's keyboard focus: moving that focus away from weston's window
// and back, game by game, loses weston its keyboard now and then.
namespace zapwit {

int RunSitting(int argc, char** argv);

}  // namespace zapwit
