var frameName = "left";
