order.push("second.js");
