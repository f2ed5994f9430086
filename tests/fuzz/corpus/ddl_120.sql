analyze index i validate structure
