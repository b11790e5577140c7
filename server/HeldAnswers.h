#pragma once
// Answers held for the load tests (--test-hold-responses of the tests'
// server, pricelevels-test-server; the product has neither): a request with the header
// "X-Test-Hold: 1" waits in SendResponseHeaders, that is inside HttpExtensionProc and holding one
// of the module's request slots, until the next release or 30 seconds. The server releases every
// held answer at SIGUSR1, and at its stop every held answer and every one that would be held later.

#include "server/ModuleHost.h"

// When the request asks for its answer to be held (the header), holds the
// calling thread until the next release or 30 seconds, after the line
// "pricelevels-server: holding a response" on the standard output.
void HoldAnswerWhenAsked(const TModuleRequest& request);

// Releases every answer held so far.
void ReleaseHeldAnswers();

// Releases every answer held so far and holds none from now on; called
// before the front stops (a request handed to the module before the stop
// but not yet at its headers would otherwise hold the stop for 30 seconds).
void EndHeldAnswers();
