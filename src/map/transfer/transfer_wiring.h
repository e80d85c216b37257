#pragma once

// Connects the transfer command (130) to the characters of the current map.
void WireTransferCommand();
