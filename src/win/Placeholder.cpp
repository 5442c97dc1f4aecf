// replaced by the Win32 layer
